#pragma once
#include "text/a.h"
#include "widgets/w.h"
