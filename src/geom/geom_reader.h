#pragma once
// Reads a coloured geometry from OFF text (optional colours on vertex and face
// lines), from the convex-hull program's OFF variant, or from a plain list of
// coordinates. Messages go into an optional buffer of msg_buf_size characters.
//
// Lines may be of any length and are numbered from 1, blank ones included;
// carriage returns at the end of a line (DOS line ends) are white space. A NUL
// byte ends the reading as an error, without reading past it.

#include "col_geom.h"

#include <cstdio>
#include <string>
#include <vector>

namespace quorvel {

// Reads the named file (empty: standard input). A message left by reading,
// note or error, gets the prefix "reading '<name>': " ("stdin" for standard
// input); a file that cannot be opened gives "could not open input file '%s'".
// On an error the geometry is empty.
col_geom_v read_geom_file(const std::string& file_name, char* errmsg);

// Reads an open stream; errmsg is emptied first and then holds a note
// ("assuming file ...") or an error, after which the geometry is empty. OFF
// data must hold every vertex and face its counts line announces ("line %d:
// file ended after %d of %d vertices", or "... faces", with the last line's
// number), and every face index, truncated to an int, must name one of its
// vertices ("line %d: vertex index %d out of range"). A NUL byte gives
// "line %d: NUL byte in line".
col_geom_v read_geom(std::FILE* stream, char* errmsg);

// Splits a line into numbers: the first token ends at a space, tab or newline,
// later ones at spaces; a token beginning with a tab or newline ends the line.
// Returns the count, or 0 for a blank line (errmsg emptied) or for a token
// that is no number (errmsg "value %d '%s': %s").
int read_numbers(const char* line, std::vector<double>& numbers, char* errmsg);

// The colour formed by the numbers from position k on: none gives the
// no-colour value, one a colour index, three an RGB colour (0 to 255 are
// scaled by 1/256 unless they already lie in [0, 1] or form an index), any
// other count (-1, 0, 0), which is no colour.
col_val trailing_col(const std::vector<double>& numbers, int k);

// Appends a vertex for every line, first_line (may be null) included, that
// holds exactly three numbers once commas and white space count as
// separators, none of them too large for a double; other lines are passed
// over. Reading stops at a NUL byte.
void read_coord_list(std::FILE* stream, std::vector<vector3>& verts,
                     const char* first_line = nullptr);

// read_coord_list on the named file (empty: standard input). False with
// "could not open input file '%s'" or "could not read input file '%s'" (a read
// error or a NUL byte), and verts as before; errmsg is empty on success.
bool read_coord_file(const std::string& file_name, std::vector<vector3>& verts,
                     char* errmsg);

} // namespace quorvel
