#include "textio/field_format.h"
