#pragma once
#include "widgets/w.h"
#include "dialogs/d.h"
