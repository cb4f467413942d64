# One version for every program: the project's, written into a header in the
# build folder. A program links tv4182e_version and includes
# "tv4182e_version.h".
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/tv4182e_version.h @ONLY)
add_library(tv4182e_version INTERFACE)
target_include_directories(tv4182e_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
