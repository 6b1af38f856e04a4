#include "groundsim/baseline.h"
