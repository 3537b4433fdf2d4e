#pragma once
#include "history/h.h"
#include "text/a.h"
#include "d_part.h"
