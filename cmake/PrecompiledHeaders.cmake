# Qt's headers are most of what a file of ours costs to compile (a test file
# spends about 5 of its 7 s of g++ in them), so they are parsed once into a
# precompiled header: one for each library, one shared by the tests of a
# folder. The lists hold what most files include.
set(TV4182E_PCH_CORE
  <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QLocale> <QObject> <QString> <QStringList> <QTimer>
  <algorithm> <cstdint> <functional> <memory> <optional> <string> <vector>)
set(TV4182E_PCH_WIDGETS ${TV4182E_PCH_CORE}
  <QApplication> <QComboBox> <QLabel> <QLineEdit> <QPlainTextEdit> <QPushButton> <QWidget>)

# tv4182e_precompile(TARGET CORE|WIDGETS): the target's own precompiled header.
function(tv4182e_precompile target level)
  target_precompile_headers(${target} PRIVATE ${TV4182E_PCH_${level}})
endfunction()

# tv4182e_precompile_test(TARGET LIBS...): the first test of a folder at a
# level (with widgets or without, told by the libraries it links) makes the
# header, with Qt Test in it; the others of that folder and level reuse it.
# A header is not shared across folders: Qt Test's macros name the folder,
# and a compiler takes a precompiled header only where the macros agree.
function(tv4182e_precompile_test target)
  set(level CORE)
  if(tv4182e_app IN_LIST ARGN OR tv4182e_ui IN_LIST ARGN)
    set(level WIDGETS)
  endif()
  # Qt's network library defines a macro of its own, so the tests that link
  # it share a header of their own.
  set(kind ${level})
  if(tv4182e_gateway IN_LIST ARGN OR tv4182e_cli_core IN_LIST ARGN OR tv4182e_bridge_core IN_LIST ARGN)
    set(kind ${level}_NETWORK)
  endif()
  get_directory_property(host TV4182E_PCH_TEST_${kind})
  if(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
  else()
    target_precompile_headers(${target} PRIVATE ${TV4182E_PCH_${level}} <QTest>)
    set_directory_properties(PROPERTIES TV4182E_PCH_TEST_${kind} ${target})
  endif()
endfunction()

# The layers' libraries, once src/ has made them.
function(tv4182e_precompile_layers)
  foreach(layer tv4182e_protocol tv4182e_device tv4182e_link tv4182e_english tv4182e_gateway tv4182e_cli_core tv4182e_bridge_core)
    tv4182e_precompile(${layer} CORE)
  endforeach()
  foreach(layer tv4182e_ui tv4182e_app)
    tv4182e_precompile(${layer} WIDGETS)
  endforeach()
endfunction()
