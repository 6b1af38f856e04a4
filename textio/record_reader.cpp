#include "textio/record_reader.h"
