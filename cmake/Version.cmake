# One version for every program: the project's, written into a header in the
# build folder. A program links tv4182e_version and includes
# "tv4182e_version.h".
# Where users find the project: the package's homepage, and what the bridge
# tells Home Assistant to show as its support address.
set(TV4182E_HOMEPAGE "https://www.tv4182e.example")
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/tv4182e_version.h @ONLY)
add_library(tv4182e_version INTERFACE)
target_include_directories(tv4182e_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
