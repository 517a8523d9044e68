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
#declare hc0_num_points = 16;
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
   <1, 1, 1>
}

// Array of edge indexes for hc0
#declare hc0_num_edges = 32;
#declare hc0_edges = array [hc0_num_edges][2] {
  {0, 1},
  {0, 2},
  {0, 4},
  {0, 8},
  {1, 3},
  {1, 5},
  {1, 9},
  {2, 3},
  {2, 6},
  {2, 10},
  {3, 7},
  {3, 11},
  {4, 5},
  {4, 6},
  {4, 12},
  {5, 7},
  {5, 13},
  {6, 7},
  {6, 14},
  {7, 15},
  {8, 9},
  {8, 10},
  {8, 12},
  {9, 11},
  {9, 13},
  {10, 11},
  {10, 14},
  {11, 15},
  {12, 13},
  {12, 14},
  {13, 15},
  {14, 15}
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
      plane { <-1, -0, -0>, 1 }
      plane { <-0, -1, 0>, 1 }
      plane { <0, 1, -0>, 1 }
      plane { <-0, 0, -1>, 1 }
      plane { <0, -0, 1>, 1 }
      plane { <1, 0, 0>, 1 }
      texture { tx1 }
  }
}

