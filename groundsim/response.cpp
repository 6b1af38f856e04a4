#include "groundsim/response.h"
