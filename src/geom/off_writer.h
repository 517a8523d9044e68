#pragma once
// Writes geometries as OFF text: the keyword line, the counts line, vertex
// lines and face lines, with colour columns for coloured geometries.

#include "geom.h"

#include <cstdio>
#include <string>
#include <vector>

namespace quorvel {

// Geometries written as one: vertices are numbered across the whole list.
// Null entries count as empty geometries.
using geom_list = std::vector<const geom_if*>;

// In every function below, digits > 0 gives that many significant digits
// ("%.*g") for vertex coordinates, digits <= 0 gives -digits digits after the
// point ("%.*f").

// Writes the geometry to the named file, or to standard output for an empty
// name. False, with a message in errmsg (may be null), when the file cannot
// be opened ("could not output file '%s'") or writing or closing it fails
// ("could not write output file '%s'", "could not write to standard output").
bool write_off_file(const std::string& file_name, const geom_if& geom, char* errmsg,
                    int digits);
bool write_off_list_file(const std::string& file_name, const geom_list& geoms,
                         char* errmsg, int digits);

void write_off_stream(std::FILE* stream, const geom_if& geom, int digits);
void write_off_list(std::FILE* stream, const geom_list& geoms, int digits);

// The vertex lines alone.
void write_off_vertices(std::FILE* stream, const geom_if& geom, int digits);

// The face lines alone, every index shifted by offset.
void write_off_faces(std::FILE* stream, const geom_if& geom, int offset);

} // namespace quorvel
