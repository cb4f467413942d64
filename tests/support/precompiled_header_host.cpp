// The tests' precompiled headers are made with this file: it compiles
// nothing of its own (cmake/PrecompiledHeaders.cmake).
