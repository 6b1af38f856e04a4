#include "textio/field_parse.h"
