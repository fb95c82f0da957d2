# Run by ctest (tests/packaging/CMakeLists.txt) with -DSTEP=tree or validate.

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(rc ${rc} PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

set(desktop ${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop)
set(metainfo ${PREFIX}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml)

if(STEP STREQUAL "tree")
    file(REMOVE_RECURSE ${PREFIX})
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cmake --install failed:\n${out}${err}")
    endif()
    foreach(file
            ${BINDIR}/morvane
            ${MDBCHECK_DIR}/morvane-mdbcheck
            ${DATADIR}/morvane/名言警句.mdb
            ${DATADIR}/morvane/城市代码.mdb
            ${DATADIR}/applications/${APP_ID}.desktop
            ${DATADIR}/metainfo/${APP_ID}.metainfo.xml
            ${DATADIR}/icons/hicolor/48x48/apps/morvane.png)
        if(NOT EXISTS ${PREFIX}/${file})
            message(FATAL_ERROR "not installed: ${file}")
        endif()
    endforeach()

    run(${PREFIX}/${BINDIR}/morvane --version)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "Morvane ${VERSION}\n")
        message(FATAL_ERROR "installed morvane --version: exit ${rc}, \"${out}\" ${err}")
    endif()
    # A report from the installed tree alone, in a data folder of its own;
    # the saying needs the installed checker.
    set(home ${PREFIX}.home)
    file(REMOVE_RECURSE ${home})
    set(ENV{HOME} ${home})
    set(ENV{XDG_DATA_HOME} ${home}/data)
    set(ENV{XDG_CONFIG_HOME} ${home}/config)
    run(${PREFIX}/${BINDIR}/morvane --report plain --out ${home}/report.txt)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${home}/report.txt OR err MATCHES "mdbcheck")
        message(FATAL_ERROR "installed morvane --report: exit ${rc}\n${err}")
    endif()
    file(READ ${home}/report.txt report)
    string(REGEX MATCHALL "\n" line_ends "${report}")
    list(LENGTH line_ends n)
    if(NOT n EQUAL 20)
        message(FATAL_ERROR "installed morvane --report wrote ${n} lines, not 20")
    endif()
elseif(STEP STREQUAL "validate")
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
    find_program(APPSTREAMCLI appstreamcli)
    if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
        message("validator not found (desktop-file-validate: ${DESKTOP_FILE_VALIDATE}, appstreamcli: ${APPSTREAMCLI})")
        return()
    endif()

    # Hints pass; warnings and errors do not.
    run(${DESKTOP_FILE_VALIDATE} ${desktop})
    message("desktop-file-validate: ${out}${err}")
    if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "(warning|error):")
        message(FATAL_ERROR "the desktop entry does not validate")
    endif()

    # --no-net: the validator would otherwise fetch the URLs it meets.
    # --strict: warnings fail as well as errors.
    run(${APPSTREAMCLI} validate --no-net --strict --pedantic ${metainfo})
    message("appstreamcli validate: ${out}${err}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the metainfo does not validate")
    endif()
    # The tree as a whole: the metainfo's launchable names the installed entry.
    run(${APPSTREAMCLI} validate-tree --no-net --strict --pedantic ${PREFIX})
    message("appstreamcli validate-tree: ${out}${err}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the installed tree does not validate")
    endif()
else()
    message(FATAL_ERROR "STEP must be tree or validate")
endif()
