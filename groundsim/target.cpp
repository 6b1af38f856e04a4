#include "groundsim/target.h"
