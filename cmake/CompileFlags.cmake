# Warnings for our own targets; call mb_target_warnings(target) on every target we write.
function(mb_target_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
        -Wnull-dereference -Wimplicit-fallthrough)
    if(MB_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
