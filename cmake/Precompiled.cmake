# Precompiled headers: the Qt and standard headers nearly every file includes are parsed once per
# kind of target instead of once per file. Off by default, so that a normal build still proves that
# every file includes what it uses; the CI builds turn it on to stay quick on two cores.
option(ORDAL_PCH "Precompile the common Qt and standard headers" OFF)

set(ordal_pch_core
  <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <utility> <vector>
  <QByteArray> <QDir> <QFile> <QHash> <QList> <QString> <QStringList>)
set(ordal_pch_gui ${ordal_pch_core}
  <QAction> <QDialog> <QLabel> <QLayout> <QLineEdit> <QMessageBox> <QPushButton> <QTableView>
  <QWidget>)
set(ordal_pch_gtest ${ordal_pch_core} <gtest/gtest.h>)
set(ordal_pch_qtest ${ordal_pch_gui} <QSignalSpy> <QTest>)

# ordal_precompile(target core|gui|gtest|qtest)
function(ordal_precompile target kind)
  if(ORDAL_PCH)
    target_precompile_headers(${target} PRIVATE ${ordal_pch_${kind}})
  endif()
endfunction()

# Programs of one kind with the same flags share the first one's precompiled header.
function(ordal_precompile_like target first)
  if(ORDAL_PCH)
    target_precompile_headers(${target} REUSE_FROM ${first})
  endif()
endfunction()
