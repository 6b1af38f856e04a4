#include "groundsim/random.h"
