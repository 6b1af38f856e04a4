#include "groundsim/output.h"
