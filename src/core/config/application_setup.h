#pragma once

namespace ordal {

// What both programs do first, once their application object exists: the names the settings
// and the per-user folders are found under, and a file-size limit that fails the write with its
// cause instead of killing the program.
void SetUpApplication();

}  // namespace ordal
