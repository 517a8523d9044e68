#pragma once
// Writes a shell mesh as a mesh file: OFF, OBJ (with its materials in an MTL
// file beside it), binary STL or binary glTF 2.0, chosen by the file name's
// extension.
//
// In every format the shells keep vertices of their own, the coordinates are
// written as they are, and each face takes its shell's material colour:
// - .off: the vertices at 17 significant digits and every face as a polygon
//   with its colour as RGB;
// - .obj: one object per shell ("o shell<k>", k from 1), "usemtl" with the
//   material's name, polygons; the MTL file (the name with .mtl in place of
//   .obj) holds a diffuse colour per material;
// - .stl: convex faces split into fans of triangles, each with its outward
//   normal, coordinates as floats; the colour in each triangle's attribute
//   word (bit 15 set, then 5 bits each of red, green and blue from bit 10
//   down), since binary STL has no field for it;
// - .glb: the same triangles, one primitive and material for each material
//   that has any, with float positions and their bounds, 32-bit indices, and
//   no normals (a viewer draws flat faces then); each material opaque, its
//   colour the base colour, not metallic.

#include "shell_mesh.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class mesh_format { off, obj, stl, glb };

struct mesh_format_result {
    mesh_format format = mesh_format::off;
    std::string error; // empty when the name gives a format

    bool ok() const { return error.empty(); }
};

// The format named by the extension (.off, .obj, .stl, .glb, in any case).
// An unknown or missing extension gives an error line.
mesh_format_result mesh_format_of(std::string_view file_name);

struct mesh_write_result {
    std::string error;    // empty on success
    int error_number = 0; // errno of the failed open, write or close

    bool ok() const { return error.empty(); }
};

// The files that write_mesh_file writes for the name: the name, and for OBJ
// the MTL file beside it (the name with .mtl in place of its extension).
// Empty for a name without a format.
std::vector<std::string> mesh_file_names(const std::string& file_name);

// Writes the mesh to the named file in the format of its extension. Errors:
// the format's error line, "could not open output file '%s'", "could not
// write output file '%s'" (a write or close that failed), and, before the
// file is opened, for STL and glTF "coordinates too large for the single
// precision of '%s'" and for STL "too many triangles for the STL file '%s'"
// (more than its 32-bit count holds).
mesh_write_result write_mesh_file(const std::string& file_name, const mesh_view& mesh);

// Writes the mesh in the given format, whatever the name's extension. For OBJ,
// mtl_file_name is the MTL file, referred to by its name without directories.
mesh_write_result write_mesh_off(const std::string& file_name, const mesh_view& mesh);
mesh_write_result write_mesh_obj(const std::string& file_name, const std::string& mtl_file_name,
                                 const mesh_view& mesh);
mesh_write_result write_mesh_stl(const std::string& file_name, const mesh_view& mesh);
mesh_write_result write_mesh_glb(const std::string& file_name, const mesh_view& mesh);

} // namespace quorvel
