#pragma once
// Everything a user of the quorvel library needs: vectors and transforms of
// 4-space, the geometry containers with their colours, the OFF writer and the
// geometry file reader. All names live in namespace quorvel.

#include "core/message_buffer.h"
#include "core/slice_frame.h"
#include "core/vector4.h"
#include "options/value_readers.h"
#include "geom/col_geom.h"
#include "geom/face_edges.h"
#include "geom/geom.h"
#include "geom/geom_reader.h"
#include "geom/off_writer.h"
