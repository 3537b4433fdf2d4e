#pragma once

// The find conditions and the sort choice shared by the document windows and the find and
// sort dialogs.
#include "records/index_info.h"
#include "records/search_conditions.h"
