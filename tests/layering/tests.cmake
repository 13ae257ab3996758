# No folder under src/ includes one above it in the layer order, and the folders
# include each other without a cycle; the checker itself on small trees.
add_test(NAME layering_include_graph
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/include_graph.py ${CMAKE_SOURCE_DIR}/src)
add_test(NAME layering_include_graph_cases
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/include_graph_test.py)
