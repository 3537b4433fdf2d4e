#pragma once
#include "text/missing.h"
