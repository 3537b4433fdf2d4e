#pragma once
#include "widgets/w.h"
#include "text/b.h"
