# Warnings for our own targets; call mb_target_warnings(target) on every target we write.
function(mb_target_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
        -Wnull-dereference -Wimplicit-fallthrough)
    if(MB_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
        # GCC 12's flow warnings fire inside the standard library once -O3 inlines it (a
        # memcpy of 2^63 bytes, a null `this` on a path no call takes, an engaged optional
        # read as unset): an optimized build reports them and goes on, the debug and
        # sanitizer builds still stop on them.
        set(flow_warnings null-dereference restrict array-bounds stringop-overread
            stringop-overflow mismatched-new-delete maybe-uninitialized)
        list(TRANSFORM flow_warnings PREPEND -Wno-error=)
        target_compile_options(${target} PRIVATE
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flow_warnings}>")
    endif()
endfunction()
