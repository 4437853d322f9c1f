; The Disk II boot program of slot 6 for 13-sector (5-and-3) disks ($C600-$C6FF).
; It recalibrates drive 1 to track 0, reads physical sector 0 and decodes it to $0300-$03FF
; (the 5-bit values of the data field in five runs of 51 bytes, each byte with the 3 bits of
; the secondary value of its place), then runs it at $0301 with X = $60. Boot code reads more
; sectors through $C65D (JSR, sector in $3D, X any): the secondary values go to $0899 down to
; $0800 and the primary ones to the page at ($26), each as the entry of its nibble in the
; table at $0800 + nibble (0-31 as built here; boot code may shift the table's page).

.include "apple2.inc"

SECTOR  = $3D
TEMP    = $3C           ; scratch of the reader and the decoder
CHECK   = $2E           ; the checksum nibble
TABLE   = $0800         ; + nibble: its value
SECOND  = $0800         ; the 154 secondary values, the last read first
STAGE   = $0300         ; the first stage, read and decoded in place
LATCH   = $C08C         ; + slot * 16

.segment "THIRTEEN"
.org $C600

        ; Bytes 1, 3, 5 and 7 identify a Disk II controller to the Autostart firmware.
        ldx #$20
        ldy #$00
        ldx #$03
        stx TEMP

        lda #$60
        sta BAS2H
        lda DRIVE1
        lda MOTORON

        ; The 32 nibbles $AB-$FF without two zero bits in a row, less $D5, are 0-31.
        ldx #$AB
@table: stx TEMP
        txa
        lsr a
        ora TEMP
        cmp #$FF
        bne @next
        cpx #$D5
        beq @next
        tya
        sta TABLE,x
        iny
@next:  inx
        bne @table

        StepToTrackZero         ; Y = $FF after

        iny
        sty GBASL
        sty SECTOR
        lda #>STAGE
        sta GBASH
        jsr ReadSector

; Byte k of run s (k = 51 s + j, s 0-2) takes the top 3 bits of secondary value k; bytes
; 153 + j and 204 + j take bits 1 and 0 of the secondary values j, 51 + j and 102 + j in
; turn; byte 255 keeps its primary value as read. Y = 0 after the read.
Decode:
        ldx #0
DecodeByte:
        cpx #51
        beq Decode
        lda SECOND,y
        lsr a
        rol STAGE + 204,x
        lsr a
        jmp DecodeTop

.assert * <= $C65D, error, "boot code overlaps the sector reader"
.res $C65D - *, $00

; Reads sector SECTOR of the track under the head, however many turns it takes.
ReadSector:
        ldx BAS2H
@find:  jsr Prologue
        cmp #$B5
        bne @find
        ldy #4                  ; volume and track
@skip:  lda LATCH,x
        bpl @skip
        dey
        bne @skip
@odd:   lda LATCH,x
        bpl @odd
        rol a                   ; the carry is still set by the compare with $B5
        sta TEMP
@even:  lda LATCH,x
        bpl @even
        and TEMP
        cmp SECTOR
        bne @find
        jsr Prologue
        cmp #$AD
        bne @find
        ldy #154
@second:
        lda LATCH,x
        bpl @second
        sta SECOND - 1,y
        dey
        bne @second
@primary:
        lda LATCH,x
        bpl @primary
        sta (GBASL),y
        iny
        bne @primary
@check: lda LATCH,x
        bpl @check
        sta CHECK
        ; Each value is its nibble's entry xor the value before; the checksum's ends at 0.
        tya
        ldy #154
@chain2:
        ldx SECOND - 1,y
        eor TABLE,x
        sta SECOND - 1,y
        dey
        bne @chain2
@chain1:
        pha
        lda (GBASL),y
        tax
        pla
        eor TABLE,x
        sta (GBASL),y
        iny
        bne @chain1
        ldx CHECK
        eor TABLE,x
        bne ReadSector
        rts

; Waits for D5 AA and returns the nibble after them.
Prologue:
@d5:    lda LATCH,x
        bpl @d5
@isd5:  cmp #$D5
        bne @d5
@aa:    lda LATCH,x
        bpl @aa
        cmp #$AA
        bne @isd5
@third: lda LATCH,x
        bpl @third
        rts

; The primary value's 5 bits go on top.
DecodeTop:
        rol STAGE + 153,x
        sta TEMP
        lda STAGE,y
        asl a
        asl a
        asl a
        ora TEMP
        sta STAGE,y
        iny
        inx
        cpy #153
        beq @run
        jmp DecodeByte
@run:   jmp STAGE + 1
