# Limnex::QGLViewer, the viewer camera library. Debian's libQGLViewer ships no CMake package; every module that
# includes this file shares the one imported target.
find_library(LIMNEX_QGLVIEWER_LIBRARY NAMES QGLViewer-qt5 REQUIRED)
find_path(LIMNEX_QGLVIEWER_INCLUDE_DIR QGLViewer/camera.h REQUIRED)
if(NOT TARGET Limnex::QGLViewer)
    add_library(Limnex::QGLViewer UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Limnex::QGLViewer PROPERTIES IMPORTED_LOCATION ${LIMNEX_QGLVIEWER_LIBRARY}
                          INTERFACE_INCLUDE_DIRECTORIES ${LIMNEX_QGLVIEWER_INCLUDE_DIR}
                          INTERFACE_LINK_LIBRARIES "Qt5::Widgets;Qt5::OpenGL;OpenGL::GLU")
endif()
