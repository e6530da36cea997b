set(
    SOURCES
        a.cpp
        b.cpp
        c.cpp
        d.cpp
)
set(
    HEADERS
        a.h b.h c.h d.h e.h f.h
        g.h
)
