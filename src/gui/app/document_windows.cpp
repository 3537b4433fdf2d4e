#include "app/document_registry.h"

namespace ordal {

// Each document window and tool adds its registration here as it joins the program.
void RegisterDocumentWindows() {}

}  // namespace ordal
