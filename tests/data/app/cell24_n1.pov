#macro v_not_equal(v1,v2)
   ((v1.x!=v2.x) | (v1.y!=v2.y) | (v1.z!=v2.z))
#end
#ifndef(show_proj) #declare show_proj=1; #end
#ifndef(show_slice) #declare show_slice=1; #end
#ifndef(vtex) #declare vtex = texture{pigment{ colour <0.6, 0, 0.6> } } #end
#ifndef(v_rad) #declare v_rad = 0.1; #end
#ifndef(etex) #declare etex = texture{pigment{ colour <0, 0, 0.6> } } #end
#ifndef(e_rad) #declare e_rad = 0.8*v_rad; #end

//output of quorvel
union {
// Array of vertex coordinates for hc0
#declare hc0_num_points = 24;
#declare hc0_points = array [hc0_num_points] {
   <-1, -1, -1>,
   <-1, -1, -1>,
   <-1, -1, 1>,
   <-1, -1, 1>,
   <-1, 1, -1>,
   <-1, 1, -1>,
   <-1, 1, 1>,
   <-1, 1, 1>,
   <1, -1, -1>,
   <1, -1, -1>,
   <1, -1, 1>,
   <1, -1, 1>,
   <1, 1, -1>,
   <1, 1, -1>,
   <1, 1, 1>,
   <1, 1, 1>,
   <0, 0, 0>,
   <0, 0, 0>,
   <0, -2, 0>,
   <0, 2, 0>,
   <0, 0, 2>,
   <0, 0, -2>,
   <-2, 0, 0>,
   <2, 0, 0>
}

// Array of edge indexes for hc0
#declare hc0_num_edges = 96;
#declare hc0_edges = array [hc0_num_edges][2] {
  {0, 1},
  {0, 2},
  {0, 4},
  {0, 8},
  {0, 16},
  {0, 18},
  {0, 21},
  {0, 22},
  {1, 3},
  {1, 5},
  {1, 9},
  {1, 17},
  {1, 18},
  {1, 21},
  {1, 22},
  {2, 3},
  {2, 6},
  {2, 10},
  {2, 16},
  {2, 18},
  {2, 20},
  {2, 22},
  {3, 7},
  {3, 11},
  {3, 17},
  {3, 18},
  {3, 20},
  {3, 22},
  {4, 5},
  {4, 6},
  {4, 12},
  {4, 16},
  {4, 19},
  {4, 21},
  {4, 22},
  {5, 7},
  {5, 13},
  {5, 17},
  {5, 19},
  {5, 21},
  {5, 22},
  {6, 7},
  {6, 14},
  {6, 16},
  {6, 19},
  {6, 20},
  {6, 22},
  {7, 15},
  {7, 17},
  {7, 19},
  {7, 20},
  {7, 22},
  {8, 9},
  {8, 10},
  {8, 12},
  {8, 16},
  {8, 18},
  {8, 21},
  {8, 23},
  {9, 11},
  {9, 13},
  {9, 17},
  {9, 18},
  {9, 21},
  {9, 23},
  {10, 11},
  {10, 14},
  {10, 16},
  {10, 18},
  {10, 20},
  {10, 23},
  {11, 15},
  {11, 17},
  {11, 18},
  {11, 20},
  {11, 23},
  {12, 13},
  {12, 14},
  {12, 16},
  {12, 19},
  {12, 21},
  {12, 23},
  {13, 15},
  {13, 17},
  {13, 19},
  {13, 21},
  {13, 23},
  {14, 15},
  {14, 16},
  {14, 19},
  {14, 20},
  {14, 23},
  {15, 17},
  {15, 19},
  {15, 20},
  {15, 23}
}

// Vertex spheres for hc0
#if (show_proj)
union {
   #declare i=0;
   #while (i<hc0_num_points)
      sphere{ hc0_points[i] vert_rad texture{vtex}}
      #declare i=i+1;
      #end
}

// Edge cylinders for hc0
union {
   #declare i=0;
   #while (i<hc0_num_edges)
      #if( v_not_equal(hc0_points[hc0_edges[i][0]], hc0_points[hc0_edges[i][1]]) )
         cylinder{ hc0_points[hc0_edges[i][0]] hc0_points[hc0_edges[i][1]] edge_rad             texture{etex}}
         #end
      #declare i=i+1;
      #end
}
#end // (show_proj)

  intersection {
      plane { <-0.707107, 0, -0.707107>, 1.41421 }
      plane { <-0.707107, -0.707107, 0>, 1.41421 }
      plane { <-1, 0, -0>, 2 }
      plane { <-0.707107, 0.707107, -0>, 1.41421 }
      plane { <-1, -0, 0>, 2 }
      plane { <-0.707107, -0, 0.707107>, 1.41421 }
      plane { <0.707107, -0, -0.707107>, 1.41421 }
      plane { <0.707107, -0.707107, -0>, 1.41421 }
      plane { <1, -0, 0>, 2 }
      plane { <0.707107, 0.707107, 0>, 1.41421 }
      plane { <1, 0, -0>, 2 }
      plane { <0.707107, 0, 0.707107>, 1.41421 }
      plane { <-0, -0.707107, -0.707107>, 1.41421 }
      plane { <-0, 0, -1>, 2 }
      plane { <0, 0.707107, -0.707107>, 1.41421 }
      plane { <0, -0, -1>, 2 }
      plane { <0, -0.707107, 0.707107>, 1.41421 }
      plane { <0, -0, 1>, 2 }
      plane { <-0, 0.707107, 0.707107>, 1.41421 }
      plane { <-0, 0, 1>, 2 }
      plane { <-0, -1, -0>, 2 }
      plane { <0, -1, 0>, 2 }
      plane { <-0, 1, -0>, 2 }
      plane { <0, 1, 0>, 2 }
      texture { tx1 }
  }
}

