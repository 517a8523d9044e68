// The usual names of the convex uniform 4-polytopes and their diagrams.

#include "uniform_polytope.h"

namespace quorvel {

namespace {

using enum uniform_construction;

constexpr std::string_view builtin_scaled_by_root_2 = "(built in: the diagram's scaled by sqrt 2)";
constexpr std::string_view builtin_scaled_by_phi_2 = "(built in: the diagram's scaled by 1/phi^2)";
constexpr std::string_view builtin_scaled_by_phi = "(built in: the diagram's scaled by 1/phi)";

constexpr uniform_name name_table[] = {
    // The 5-cell's family: A4 (3,3,3).
    {"5-cell",                           "x3o3o3o"},
    {"rectified 5-cell",                 "o3x3o3o"},
    {"truncated 5-cell",                 "x3x3o3o"},
    {"cantellated 5-cell",               "x3o3x3o"},
    {"runcinated 5-cell",                "x3o3o3x"},
    {"bitruncated 5-cell",               "o3x3x3o"},
    {"cantitruncated 5-cell",            "x3x3x3o"},
    {"runcitruncated 5-cell",            "x3x3o3x"},
    {"omnitruncated 5-cell",             "x3x3x3x"},
    // The tesseract's and the 16-cell's: B4 (4,3,3).
    {"8-cell",                           "x4o3o3o"},
    {"tesseract",                        "x4o3o3o"},
    {"rectified tesseract",              "o4x3o3o"},
    {"truncated tesseract",              "x4x3o3o"},
    {"cantellated tesseract",            "x4o3x3o"},
    {"runcinated tesseract",             "x4o3o3x"},
    {"runcinated 16-cell",               "x4o3o3x"},
    {"bitruncated tesseract",            "o4x3x3o"},
    {"bitruncated 16-cell",              "o4x3x3o"},
    {"cantitruncated tesseract",         "x4x3x3o"},
    {"runcitruncated tesseract",         "x4x3o3x"},
    {"omnitruncated tesseract",          "x4x3x3x"},
    {"omnitruncated 16-cell",            "x4x3x3x"},
    {"16-cell",                          "x3o3o4o", diagram, builtin_scaled_by_root_2},
    {"truncated 16-cell",                "x3x3o4o"},
    {"runcitruncated 16-cell",           "x3x3o4x"},
    {"rectified 16-cell",                "o3x3o4o"},
    {"cantellated 16-cell",              "x3o3x4o"},
    {"cantitruncated 16-cell",           "x3x3x4o"},
    // The 24-cell's: F4 (3,4,3).
    {"24-cell",                          "o3o4o3x"},
    {"rectified 24-cell",                "o3o4x3o"},
    {"truncated 24-cell",                "o3o4x3x"},
    {"cantellated 24-cell",              "o3x4o3x"},
    {"runcinated 24-cell",               "x3o4o3x"},
    {"bitruncated 24-cell",              "o3x4x3o"},
    {"cantitruncated 24-cell",           "o3x4x3x"},
    {"runcitruncated 24-cell",           "x3o4x3x"},
    {"omnitruncated 24-cell",            "x3x4x3x"},
    {"snub 24-cell",                     "",         snub_24_cell},
    // The 600-cell's and the 120-cell's: H4 (3,3,5).
    {"600-cell",                         "x3o3o5o", diagram, builtin_scaled_by_phi},
    {"rectified 600-cell",               "o3x3o5o"},
    {"truncated 600-cell",               "x3x3o5o"},
    {"cantellated 600-cell",             "x3o3x5o"},
    {"cantitruncated 600-cell",          "x3x3x5o"},
    {"runcitruncated 600-cell",          "x3x3o5x"},
    {"120-cell",                         "o3o3o5x", diagram, builtin_scaled_by_phi_2},
    {"rectified 120-cell",               "o3o3x5o"},
    {"truncated 120-cell",               "o3o3x5x"},
    {"cantellated 120-cell",             "o3x3o5x"},
    {"runcinated 120-cell",              "x3o3o5x"},
    {"runcinated 600-cell",              "x3o3o5x"},
    {"bitruncated 120-cell",             "o3x3x5o"},
    {"bitruncated 600-cell",             "o3x3x5o"},
    {"cantitruncated 120-cell",          "o3x3x5x"},
    {"runcitruncated 120-cell",          "x3o3x5x"},
    {"omnitruncated 120-cell",           "x3x3x5x"},
    {"omnitruncated 600-cell",           "x3x3x5x"},
    {"grand antiprism",                  "",         grand_antiprism},
    // The polyhedral prisms: A3 (3,3), B3 (4,3) and H3 (5,3) with a segment.
    {"tetrahedral prism",                "x3o3o x"},
    {"truncated tetrahedral prism",      "x3x3o x"},
    {"cubic prism",                      "x4o3o x"},
    {"octahedral prism",                 "o4o3x x"},
    {"cuboctahedral prism",              "o4x3o x"},
    {"truncated cubic prism",            "x4x3o x"},
    {"truncated octahedral prism",       "o4x3x x"},
    {"rhombicuboctahedral prism",        "x4o3x x"},
    {"truncated cuboctahedral prism",    "x4x3x x"},
    {"snub cube prism",                  "",         snub_cube_prism},
    {"snub cubic prism",                 "",         snub_cube_prism},
    {"dodecahedral prism",               "x5o3o x"},
    {"icosahedral prism",                "o5o3x x"},
    {"icosidodecahedral prism",          "o5x3o x"},
    {"truncated dodecahedral prism",     "x5x3o x"},
    {"truncated icosahedral prism",      "o5x3x x"},
    {"rhombicosidodecahedral prism",     "x5o3x x"},
    {"truncated icosidodecahedral prism", "x5x3x x"},
    {"snub dodecahedron prism",          "",         snub_dodecahedron_prism},
    {"snub dodecahedral prism",          "",         snub_dodecahedron_prism},
};

} // namespace

std::span<const uniform_name> uniform_polytope_names() { return name_table; }

} // namespace quorvel
