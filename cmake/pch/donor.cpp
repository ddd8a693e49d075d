// The unit of the targets that hold the precompiled headers (cmake/FastBuild.cmake): empty, the
// header is their whole work.
