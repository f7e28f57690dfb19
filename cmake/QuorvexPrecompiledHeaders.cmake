# quorvex_precompile_headers(<target> <set>)
# Parsing the standard library's, Qt's, spdlog's and GoogleTest's headers is most of what a
# translation unit costs here (a lone #include <QString> is 100,000 lines in C++20). Each header
# set is precompiled once, by a target of its own, and reused by every target of its kind:
#   core          libraries below the windows
#   widgets       window libraries, the shell and the application
#   test          test executables
#   test_widgets  window test executables
# GCC takes a precompiled header only where every macro it was made with is defined alike, and
# executables and libraries must agree on position-independent code. So each set is made by a
# target of the same kind as its users, with only the definitions they all share (Qt Core's and
# spdlog's); the other libraries lend it their include folders, not their usage requirements.
option(QUORVEX_PRECOMPILE_HEADERS "Precompile the common headers once per kind of target" ON)

set(quorvex_pch_core
  <algorithm> <array> <atomic> <chrono> <cmath> <deque> <functional> <map> <memory> <mutex>
  <optional> <string> <thread> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QList> <QObject> <QPointF> <QPointer> <QSize> <QSizeF> <QString>
  <QStringList> <QTimer> <QVariant> <QtGlobal>
  <spdlog/spdlog.h>)
set(quorvex_pch_widgets ${quorvex_pch_core}
  <QApplication> <QColor> <QEvent> <QHBoxLayout> <QImage> <QLabel> <QMessageBox> <QMouseEvent>
  <QPainter> <QPainterPath> <QPushButton> <QToolButton> <QVBoxLayout> <QWidget>)
set(quorvex_pch_test ${quorvex_pch_core} <gtest/gtest.h> <gmock/gmock.h>)
set(quorvex_pch_test_widgets ${quorvex_pch_widgets} <gtest/gtest.h> <gmock/gmock.h>)

if(QUORVEX_PRECOMPILE_HEADERS)
  set(anchor ${CMAKE_BINARY_DIR}/quorvex_pch_anchor.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "int main() { return 0; }\n")
  foreach(set core widgets test test_widgets)
    set(donor quorvex_pch_${set})
    if(set MATCHES "^test")
      add_executable(${donor} EXCLUDE_FROM_ALL ${anchor})
      target_link_libraries(${donor} PRIVATE GTest::gtest GTest::gmock)
    else()
      add_library(${donor} STATIC EXCLUDE_FROM_ALL ${anchor})
    endif()
    target_link_libraries(${donor} PRIVATE Qt6::Core spdlog::spdlog)
    if(set MATCHES "widgets$")
      target_include_directories(${donor} SYSTEM PRIVATE
        $<TARGET_PROPERTY:Qt6::Widgets,INTERFACE_INCLUDE_DIRECTORIES>)
    endif()
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(${donor} PRIVATE ${quorvex_pch_${set}})
  endforeach()
endif()

function(quorvex_precompile_headers target set)
  if(QUORVEX_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM quorvex_pch_${set})
  endif()
endfunction()

# Every library and executable defined in <dir> and the folders below it.
function(quorvex_precompile_headers_below dir set)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      quorvex_precompile_headers(${target} ${set})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quorvex_precompile_headers_below(${subdir} ${set})
  endforeach()
endfunction()
