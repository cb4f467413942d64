# Qt's headers are most of what a file of ours costs to compile (a test file
# spends about 5 of its 7 s of g++ in them), so they are parsed once into a
# precompiled header. A compiler takes a precompiled header only where the
# macros agree, and Qt's libraries each define one (QT_NETWORK_LIB...): so one
# header for each set of Qt libraries, made once and taken by every library
# or test with that set. The lists hold what most files include.
set(TV4182E_PCH_CORE
  <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QLocale> <QObject> <QString> <QStringList> <QTimer>
  <algorithm> <cstdint> <functional> <memory> <optional> <string> <vector>)
set(TV4182E_PCH_WIDGETS ${TV4182E_PCH_CORE}
  <QApplication> <QComboBox> <QLabel> <QLineEdit> <QPlainTextEdit> <QPushButton> <QWidget>)

# tv4182e_pch_kind(VAR LIBS...): the set of Qt libraries that the libraries
# named bring: CORE, SERIAL, SERIAL_NETWORK, WIDGETS or WIDGETS_NETWORK.
function(tv4182e_pch_kind var)
  set(serial_libs Qt6::SerialPort tv4182e_link tv4182e_bus tv4182e_gateway tv4182e_english tv4182e_cli_core
                  tv4182e_bridge_core tv4182e_ui tv4182e_app)
  set(network_libs Qt6::Network tv4182e_gateway tv4182e_english tv4182e_cli_core tv4182e_bridge_core)
  set(widgets_libs tv4182e_ui tv4182e_app)
  set(kind CORE)
  foreach(lib IN LISTS serial_libs)
    if(lib IN_LIST ARGN)
      set(kind SERIAL)
    endif()
  endforeach()
  foreach(lib IN LISTS widgets_libs)
    if(lib IN_LIST ARGN)
      set(kind WIDGETS)
    endif()
  endforeach()
  foreach(lib IN LISTS network_libs)
    if(lib IN_LIST ARGN)
      set(kind ${kind}_NETWORK)
      break()
    endif()
  endforeach()
  set(${var} ${kind} PARENT_SCOPE)
endfunction()

# The layers' libraries, once src/ has made them: the first of each set of Qt
# libraries makes the header, the others reuse it.
function(tv4182e_precompile_layers)
  set(layers tv4182e_protocol tv4182e_device tv4182e_link tv4182e_gateway tv4182e_english tv4182e_cli_core
             tv4182e_bridge_core tv4182e_ui tv4182e_app)
  foreach(layer IN LISTS layers)
    tv4182e_pch_kind(kind ${layer})
    set(level CORE)
    if(kind MATCHES "^WIDGETS")
      set(level WIDGETS)
    endif()
    if(DEFINED host_${kind})
      target_precompile_headers(${layer} REUSE_FROM ${host_${kind}})
    else()
      target_precompile_headers(${layer} PRIVATE ${TV4182E_PCH_${level}})
      set(host_${kind} ${layer})
    endif()
  endforeach()
endfunction()

# tv4182e_precompile_test(TARGET LIBS...): the test takes the header of its
# set of Qt libraries, with Qt Test in it, made by a library of its own that
# compiles nothing else (tests/CMakeLists.txt makes it, with the tests' flags
# and no test's own macros). Qt Test's macros that name a test's folder are
# the same for every test (tests/CMakeLists.txt), so one header serves all.
function(tv4182e_precompile_test target)
  tv4182e_pch_kind(kind ${ARGN})
  set(host tv4182e_test_pch_${kind})
  if(NOT TARGET ${host})
    set(level CORE)
    set(qt Qt6::Core)
    if(kind MATCHES "SERIAL|WIDGETS")
      list(APPEND qt Qt6::SerialPort)
    endif()
    if(kind MATCHES "^WIDGETS")
      set(level WIDGETS)
      list(APPEND qt Qt6::Gui Qt6::Widgets)
    endif()
    if(kind MATCHES "NETWORK")
      list(APPEND qt Qt6::Network)
    endif()
    add_library(${host} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/precompiled_header_host.cpp)
    target_link_libraries(${host} PRIVATE tv4182e_qt_test ${qt})
    tv4182e_warnings(${host})
    tv4182e_sanitize(${host})
    target_precompile_headers(${host} PRIVATE ${TV4182E_PCH_${level}} <QTest>)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()
