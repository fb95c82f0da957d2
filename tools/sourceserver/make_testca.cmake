# Makes a throw-away certificate authority and two server certificates signed
# by it, for the local sources server:
#   ca.pem                    the authority; tests and the demo trust it via ca_file
#   server.pem, server.key    for 127.0.0.1 and localhost
#   other.pem, other.key      for other.invalid: a certificate that does not match
# Called as: cmake -DOPENSSL=<openssl> -DOUT=<folder> -P make_testca.cmake

if(NOT OPENSSL OR NOT OUT)
    message(FATAL_ERROR "make_testca.cmake needs OPENSSL and OUT")
endif()
file(MAKE_DIRECTORY "${OUT}")

function(run)
    execute_process(COMMAND "${OPENSSL}" ${ARGN} WORKING_DIRECTORY "${OUT}"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "openssl ${ARGN} failed: ${err}")
    endif()
endfunction()

run(req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650
    -keyout ca.key -out ca.pem -subj "/O=Morvane test/CN=Morvane Test CA"
    -addext "basicConstraints=critical,CA:TRUE"
    -addext "keyUsage=critical,keyCertSign,cRLSign")

function(leaf name cn san)
    file(WRITE "${OUT}/${name}.ext"
        "basicConstraints=critical,CA:FALSE\n"
        "keyUsage=critical,digitalSignature,keyEncipherment\n"
        "extendedKeyUsage=serverAuth\n"
        "subjectAltName=${san}\n")
    run(req -newkey rsa:2048 -nodes -sha256 -keyout ${name}.key -out ${name}.csr -subj "/O=Morvane test/CN=${cn}")
    string(RANDOM LENGTH 16 ALPHABET 0123456789abcdef serial)
    run(x509 -req -sha256 -days 3650 -in ${name}.csr -CA ca.pem -CAkey ca.key -set_serial 0x1${serial}
        -extfile ${name}.ext -out ${name}.pem)
    file(REMOVE "${OUT}/${name}.csr" "${OUT}/${name}.ext")
endfunction()

leaf(server localhost "IP:127.0.0.1,DNS:localhost")
leaf(other other.invalid "DNS:other.invalid")
