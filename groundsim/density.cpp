#include "groundsim/density.h"
