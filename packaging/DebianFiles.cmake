# Run by CPack in the staging tree before the package is made: Debian wants manual pages and the
# changelog compressed with gzip -9n (no name, no time stamp, so the same input gives the same
# bytes) and the copyright file beside the documentation.
set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc_dir ${staged}/${CPACK_AMORT_DEBIAN_DOC_DIR})

file(GLOB pages ${staged}/${CPACK_AMORT_DEBIAN_MAN_DIR}/man1/*.1)
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(COPY ${CPACK_AMORT_DEBIAN_FILES_DIR}/copyright DESTINATION ${doc_dir}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY ${CPACK_AMORT_DEBIAN_FILES_DIR}/changelog DESTINATION ${doc_dir}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND gzip -9nf ${doc_dir}/changelog COMMAND_ERROR_IS_FATAL ANY)
