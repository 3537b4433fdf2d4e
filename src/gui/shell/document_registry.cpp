/*
 * Holds the process-wide tables that link file kinds, foreign-open commands and tool commands to
 * the functions serving them, and the names of withheld commands. Start-up code fills them and the
 * main window looks entries up when a command runs. A lookup that finds nothing returns an empty
 * std::function, so the caller must test the result before calling it.
 */
#include "shell/document_registry.h"

#include <map>
#include <utility>

namespace ordal {

namespace {

struct Registry {
  std::map<int, DocumentRegistry::WindowFactory> windows;
  std::map<DocumentRegistry::ForeignOpen,
           std::pair<DocumentRegistry::WindowFactory, DocumentRegistry::WindowReader>>
      foreign;
  std::map<DocumentRegistry::ToolCommand, DocumentRegistry::Tool> tools;
  QStringList withheld;
};

Registry& registry() {
  // Built on the first call, so a registration made early does not depend on the order of static
  // initialisation.
  static Registry r;
  return r;
}

}  // namespace

void DocumentRegistry::RegisterWindow(int kind, WindowFactory factory) {
  // Registering a kind again replaces its earlier factory.
  registry().windows[kind] = std::move(factory);
}

DocumentRegistry::WindowFactory DocumentRegistry::Window(int kind) {
  // Uses find because operator[] would insert an empty entry for an unknown kind.
  auto it = registry().windows.find(kind);
  return it == registry().windows.end() ? WindowFactory() : it->second;
}

void DocumentRegistry::RegisterForeignOpen(ForeignOpen command, WindowFactory factory,
                                           WindowReader read) {
  registry().foreign[command] = {std::move(factory), std::move(read)};
}

DocumentRegistry::WindowFactory DocumentRegistry::ForeignWindow(ForeignOpen command) {
  auto it = registry().foreign.find(command);
  return it == registry().foreign.end() ? WindowFactory() : it->second.first;
}

DocumentRegistry::WindowReader DocumentRegistry::ForeignReader(ForeignOpen command) {
  auto it = registry().foreign.find(command);
  return it == registry().foreign.end() ? WindowReader() : it->second.second;
}

void DocumentRegistry::RegisterTool(ToolCommand command, Tool tool) {
  registry().tools[command] = std::move(tool);
}

DocumentRegistry::Tool DocumentRegistry::ToolOf(ToolCommand command) {
  auto it = registry().tools.find(command);
  return it == registry().tools.end() ? Tool() : it->second;
}

void DocumentRegistry::WithholdCommands(const QStringList& actionNames) {
  for (const QString& name : actionNames) {
    // A name is kept once, however often it is withheld.
    if (!registry().withheld.contains(name)) registry().withheld.append(name);
  }
}

bool DocumentRegistry::IsWithheld(const QString& actionName) {
  return registry().withheld.contains(actionName);
}

// Assigning a fresh Registry drops the withheld names together with the three tables.
void DocumentRegistry::Clear() { registry() = Registry(); }

}  // namespace ordal
