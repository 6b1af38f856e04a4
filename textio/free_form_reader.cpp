#include "textio/free_form_reader.h"
