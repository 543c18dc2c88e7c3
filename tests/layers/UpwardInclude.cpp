// Compiled as a file of one layer that includes a header of the layer above it (TAVO_UPWARD_HEADER); the
// build must refuse it, which the layer tests check.
#include TAVO_UPWARD_HEADER
