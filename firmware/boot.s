; The Disk II boot program of slot 6 ($C600-$C6FF).
; It recalibrates drive 1 to track 0, reads physical sector 0 into $0800 and runs it at
; $0801 with X = $60 (a ProDOS boot block gets its second half, sector 2, at $0900). Boot code reads further sectors by setting the sector in $3D and the
; buffer page in $27 and jumping to $C65C with X = $60; sectors are read until $3D reaches
; the count in $0800, then $0801 runs again.

.include "apple2.inc"

.import BlockDriver, ReadSectorAt

SECTOR  = $3D

.segment "BOOT"
.org $C600

        ; Bytes 1, 3, 5 and 7 identify a 16-sector Disk II controller to system software.
        lda #$20
        lda #$00
        lda #$03
        lda #$3C

        lda #$60
        sta BAS2H
        lda Q7L
        lda DRIVE1
        lda MOTORON

        StepToTrackZero         ; Y = $FF after

        lda #$00
        sta GBASL
        sta SECTOR
        lda #$08
        sta GBASH
        jsr ReadOne
        ; A ProDOS boot block (SEC first) is 512 bytes: its second half is sector 2.
        lda $0801
        cmp #$38
        bne @loaded
        inc GBASH
        lda #$02
        jsr ReadSectorAt
        dec GBASH
@loaded:
        jmp NextSector

.assert * <= $C65C, error, "boot code start overlaps the sector reader"
.res $C65C - *, $00

; Boot code's entry: reads sector SECTOR into the page at (GBASL), then the following ones
; into the following pages while SECTOR is below the count in $0800; then runs $0801.
ReadSector:
        jsr ReadOne
NextSector:
        inc GBASH
        inc SECTOR
        lda SECTOR
        cmp $0800
        ldx BAS2H
        bcc ReadSector
        jmp $0801

; Reads sector SECTOR, however many turns of the disk it takes.
ReadOne:
        lda SECTOR
        jsr ReadSectorAt
        bcs ReadOne
        rts

.assert * <= $C6F5, error, "boot program too long"
.res $C6F5 - *, $00
        ; ProDOS finds its block driver through the last two bytes (an entry below $F9).
BlockEntry:
        jmp BlockDriver
.res $C6FE - *, $00
        .byte $07               ; status, read and write
        .byte <BlockEntry
