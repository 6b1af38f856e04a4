#include "groundsim/matching.h"
