#include "groundsim/synthesis.h"
