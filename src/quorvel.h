#pragma once
// Everything a user of the quorvel library needs: vectors and transforms of
// 4-space and the slice frame, the number readers, the cells and their
// packings, the hyperplane section, the scene writer, and the geometry
// containers with their colours, OFF writer and reader. All names live in
// namespace quorvel.

#include "core/message_buffer.h"
#include "core/slice_frame.h"
#include "core/text_out.h"
#include "core/tolerances.h"
#include "core/value_readers.h"
#include "core/vector4.h"
#include "cells/cell.h"
#include "cells/cell_source.h"
#include "cells/cell24_cell.h"
#include "cells/centre_lists.h"
#include "cells/hypercube_cell.h"
#include "cells/pair_cell.h"
#include "cells/polytope.h"
#include "cells/polytope_file.h"
#include "cells/sixteen_cell.h"
#include "section/cell_topology.h"
#include "section/cut_range.h"
#include "section/edge_index.h"
#include "section/section_planes.h"
#include "section/section_polyhedron.h"
#include "scene/pov_writer.h"
#include "scene/solid_bounds.h"
#include "geom/col_geom.h"
#include "geom/face_edges.h"
#include "geom/geom.h"
#include "geom/geom_reader.h"
#include "geom/mesh_writer.h"
#include "geom/off_writer.h"
#include "geom/section_colours.h"
#include "geom/shell_mesh.h"
