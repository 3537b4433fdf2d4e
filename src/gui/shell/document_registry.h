#pragma once

#include <QStringList>

#include <functional>

class QWidget;

namespace ordal {

class DocumentWindow;

// What the main window knows of the document windows and tools: factories registered by the
// windows that exist. A command whose window or tool is not registered does nothing.
class DocumentRegistry {
 public:
  using WindowFactory = std::function<DocumentWindow*()>;
  // Reads into a freshly shown window; false when it failed or was cancelled.
  using WindowReader = std::function<bool(DocumentWindow&)>;
  // Runs a tool's dialog owned by the window; true when it changed something.
  using Tool = std::function<bool(QWidget* owner)>;

  // The commands of 打开其他 that read a foreign file into a new window.
  enum class ForeignOpen { OldDbfData, BankDbfReturn };
  enum class ToolCommand { Agreements, FileAssociation, BatchReturnOrder };

  // The window of a file kind (0 to 4): a new, empty document.
  static void RegisterWindow(int kind, WindowFactory factory);
  static WindowFactory Window(int kind);

  static void RegisterForeignOpen(ForeignOpen command, WindowFactory factory, WindowReader read);
  static WindowFactory ForeignWindow(ForeignOpen command);
  static WindowReader ForeignReader(ForeignOpen command);

  static void RegisterTool(ToolCommand command, Tool tool);
  static Tool ToolOf(ToolCommand command);

  // Main-window commands (by action object name, such as "miToExcel") whose file operator or
  // report the program does not have yet: they stay disabled whatever the active window.
  static void WithholdCommands(const QStringList& actionNames);
  static bool IsWithheld(const QString& actionName);

  // Forgets every registration (tests).
  static void Clear();
};

// Registers the document windows and tools the program has; called once at start.
void RegisterDocumentWindows();

}  // namespace ordal
