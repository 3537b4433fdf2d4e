#pragma once
#include "shell/s.h"
