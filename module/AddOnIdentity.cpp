// PLY add-on - the identity the host shows for this add-on.
#include "KAVaddOn.h"

extern "C" __attribute__((visibility("default"))) const KAVaddOnIdentity kav_add_on_identity = {
    "Ply Ostrel add-on",
    "Ply Polygon File Format v1.0 add-on v1.0: reads ASCII, binary big-endian and binary "
    "little-endian PLY files into a scene",
    100,
};
