#include "widgets/application_title.h"
