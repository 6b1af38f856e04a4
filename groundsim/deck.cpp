#include "groundsim/deck.h"
