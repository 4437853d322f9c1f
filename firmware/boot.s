; The Disk II boot program of slot 6 ($C600-$C6FF).
; It recalibrates drive 1 to track 0, reads physical sector 0 into $0800 and runs it at
; $0801 with X = $60 (a ProDOS boot block gets its second half, sector 2, at $0900). Boot code reads further sectors by setting the sector in $3D and the
; buffer page in $27 and jumping to $C65C with X = $60; sectors are read until $3D reaches
; the count in $0800, then $0801 runs again.

.include "apple2.inc"

.import BlockDriver, Decode

SECTOR  = $3D
TEMP    = $3C
AUX     = $0380         ; the 86 two-bit groups of a data field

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

        ; Step toward track 0 over 80 half tracks, one phase at a time.
        ldy #80
@step:  tya
        and #$03
        asl a
        tax
        lda PHASE0 + 1,x
        lda #$10
        jsr WAIT
        lda PHASE0,x
        dey
        bpl @step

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
        sta SECTOR
        jsr ReadOne
        dec GBASH
        lda #$00
        sta SECTOR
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

; Reads physical sector SECTOR of the current track into the page at (GBASL).
ReadOne:
        jsr Prologue
        cmp #$96
        bne ReadOne
        ; Address field: volume, track, sector, each in 4-and-4 (odd bits, then even bits).
        ; Carry is set from the compare, so ROL brings in the missing low bit.
        ldy #$03
@field: lda Q6L
        bpl @field
        rol a
        sta TEMP
@even:  lda Q6L
        bpl @even
        and TEMP
        dey
        bne @field
        cmp SECTOR
        bne ReadOne
        jsr Prologue
        cmp #$AD
        bne ReadOne

        ; Data field: 86 groups of low bits, 256 high parts, a checksum; each nibble holds
        ; its value EOR the previous one.
        ldy #$00
        tya
@aux:   ldx Q6L
        bpl @aux
        eor Decode - $80,x
        sta AUX,y
        iny
        cpy #86
        bne @aux
        ldy #$00
@main:  ldx Q6L
        bpl @main
        eor Decode - $80,x
        sta (GBASL),y
        iny
        bne @main
@sum:   ldx Q6L
        bpl @sum
        eor Decode - $80,x
        bne ReadOne

        ; Byte k gets the two bits of group k mod 86, taken in turn from the group's
        ; low end, the first of them as its bit 1.
@pass:  ldx #$00
@merge: lsr AUX,x
        lda (GBASL),y
        rol a
        lsr AUX,x
        rol a
        sta (GBASL),y
        iny
        beq @done
        inx
        cpx #86
        bne @merge
        beq @pass
@done:  rts

; Waits for D5 AA and returns the nibble after them.
Prologue:
@d5:    lda Q6L
        bpl @d5
@isd5:  cmp #$D5
        bne @d5
@aa:    lda Q6L
        bpl @aa
        cmp #$AA
        bne @isd5
@kind:  lda Q6L
        bpl @kind
        rts

.assert * <= $C6F5, error, "boot program too long"
.res $C6F5 - *, $00
        ; ProDOS finds its block driver through the last two bytes (an entry below $F9).
BlockEntry:
        jmp BlockDriver
.res $C6FE - *, $00
        .byte $03               ; status and read
        .byte <BlockEntry
