#include "textio/record_writer.h"
