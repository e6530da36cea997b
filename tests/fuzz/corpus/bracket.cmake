#[==[ bracket
comment ]=] still ]==]
set(X [=[a]]b]=])
