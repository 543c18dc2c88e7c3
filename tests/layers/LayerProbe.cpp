// Compiled as a file of one layer, with only that layer's library linked, that includes one header
// (TAVO_PROBE_HEADER): the layer tests check that the build refuses a header of a higher layer and accepts one
// of a lower layer.
#include TAVO_PROBE_HEADER
